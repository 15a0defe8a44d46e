#pragma once

#include <QString>

#include <cstdint>

namespace tavirel {

// An integer as the program's English texts write it, with its group separators ("1,234,567"), in
// Latin digits whatever the system's locale: "3.604% moved" would read as 3.6 % to an English reader,
// and Arabic-Indic digits would stand beside the Latin ones of the other numbers.
QString groupedInteger(int64_t number);

} // namespace tavirel
