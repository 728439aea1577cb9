// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// VANTREL_UNDER_ASAN: this test program is built with AddressSanitizer (and,
// in the sanitizer build, UndefinedBehaviorSanitizer beside it).
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_UNDER_ASAN 1
#endif
#endif
