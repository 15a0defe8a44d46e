#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace tavirel {

// An integer in the locale's default integer format, always with its group separators ("1,234" in
// US English, "1.234" in German): the "C" locale a bare session runs in would otherwise print 1234.
QString groupedInteger(int64_t number, const QLocale& locale = QLocale());

} // namespace tavirel
