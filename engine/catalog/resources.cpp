// Counting stand-ins for unloading unused assets and for the garbage collector.
#include "engine/catalog/resources.h"

namespace engine {

namespace {
int g_unloadCount = 0;
int g_collectCount = 0;
} // namespace

void Resources::UnloadUnusedAssets() { ++g_unloadCount; }

int Resources::GetUnloadUnusedAssetsCount() { return g_unloadCount; }

void GC::Collect() { ++g_collectCount; }

int GC::GetCollectCount() { return g_collectCount; }

} // namespace engine
