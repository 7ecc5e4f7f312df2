// Whether this build runs under AddressSanitizer (GCC and Clang say so in different ways).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VEMMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMMO_ASAN 1
#endif
#endif

namespace vemmo::testing {
#ifdef VEMMO_ASAN
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
}  // namespace vemmo::testing
