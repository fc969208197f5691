// Writes the built-in key, a line feed and the built-in address, byte for byte.
#include "service_config.h"

#include <cstdio>

int main()
{
    using namespace server::built_in;
    const bool ok = std::fwrite(kSharedKey, 1, sizeof kSharedKey - 1, stdout) == sizeof kSharedKey - 1 &&
                    std::fputc('\n', stdout) != EOF &&
                    std::fwrite(kServiceUrl, 1, sizeof kServiceUrl - 1, stdout) == sizeof kServiceUrl - 1;
    return ok && std::fflush(stdout) == 0 ? 0 : 1;
}
