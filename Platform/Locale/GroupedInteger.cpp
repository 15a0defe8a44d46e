#include "Platform/Locale/GroupedInteger.h"

#include <QLocale>

namespace tavirel {

QString groupedInteger(int64_t number)
{
    // English's own number format groups by default; the language of the texts, not the system's.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(static_cast<qlonglong>(number));
}

} // namespace tavirel
