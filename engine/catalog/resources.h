// Stand-ins for unloading unused assets and for the garbage collector: both only count their calls.
#pragma once

namespace engine {

class Resources {
public:
    static void UnloadUnusedAssets();
    static int GetUnloadUnusedAssetsCount();
};

class GC {
public:
    static void Collect();
    static int GetCollectCount();
};

} // namespace engine
