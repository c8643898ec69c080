#include <cstdio>

#include "platform/common/Host.h"
#include "platform/common/TestCard.h"

namespace host {

std::unique_ptr<eng::Application> createApplication(const Options&) { return createTestCard(); }

int dumpChunk(const std::string& path) {
    std::fprintf(stderr, "bamboo-climb: %s: chunk files are not readable in this build\n", path.c_str());
    return 1;
}

}  // namespace host
