// SPDX-License-Identifier: MIT
#include "app/ProcessSetup.h"

#include <csignal>

namespace Veltrane {

void ignoreFileSizeLimitSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace Veltrane
