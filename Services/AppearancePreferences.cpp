#include "Services/AppearancePreferences.h"

#include "Core/HUDAppearanceMode.h"
#include "Platform/Settings/Defaults.h"

#include <variant>

namespace tavirel {

namespace {

// The boolean reading of whatever kind of value is stored: numbers are true when not zero, texts
// when they say yes/true or a non-zero number, data never.
bool booleanReading(const DefaultsValue& value)
{
    struct Visitor {
        bool operator()(bool v) const { return v; }
        bool operator()(int64_t v) const { return v != 0; }
        bool operator()(double v) const { return v != 0.0; }
        bool operator()(const QString& v) const
        {
            const QString t = v.trimmed();
            if (t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            bool ok = false;
            const double n = t.toDouble(&ok);
            return ok && n != 0.0;
        }
        bool operator()(const QByteArray&) const { return false; }
    };
    return std::visit(Visitor { }, value);
}

} // namespace

AppearancePreferences::AppearancePreferences(Defaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), liquidGlassEnabled_(initialValue(defaults))
{
}

bool AppearancePreferences::initialValue(const Defaults& defaults)
{
    if (const auto stored = defaults.value(QString::fromLatin1(key)))
        return booleanReading(*stored);
    const auto legacy = defaults.stringValue(QString::fromLatin1(legacyKey));
    if (!legacy)
        return true;
    const QByteArray text = legacy->toUtf8();
    return hudAppearanceModeFromStoredName(std::string_view(text.constData(), size_t(text.size()))) != HUDAppearanceMode::solid;
}

void AppearancePreferences::setLiquidGlassEnabled(bool enabled)
{
    emit willChange();
    liquidGlassEnabled_ = enabled;
    defaults_.setBool(QString::fromLatin1(key), enabled);
    emit liquidGlassEnabledChanged(enabled);
}

AppearancePreferences& AppearancePreferences::shared()
{
    // Function-local static: made once, thread-safely, and kept until the process ends.
    static AppearancePreferences* instance = new AppearancePreferences(Defaults::standard());
    return *instance;
}

} // namespace tavirel
