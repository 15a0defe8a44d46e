#include "Platform/Locale/GroupedInteger.h"

namespace tavirel {

QString groupedInteger(int64_t number, const QLocale& locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<qlonglong>(number));
}

} // namespace tavirel
