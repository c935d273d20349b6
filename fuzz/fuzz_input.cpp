// What every fuzz target shares.
#include "fuzz/fuzz_input.h"

namespace CorvaneFuzz {

CorvaneTest::DataFolders& Folders()
{
    static CorvaneTest::DataFolders folders;
    return folders;
}

} // namespace CorvaneFuzz
