// The exceptions of the fallback conversion, by the runtime's error number; shared by the
// platform implementations so both report alike.
#pragma once

namespace ostrel::filesystem::detail {

[[noreturn]] void throwConversionError(int error);
[[noreturn]] void throwConversionSizeMismatch();

} // namespace ostrel::filesystem::detail
