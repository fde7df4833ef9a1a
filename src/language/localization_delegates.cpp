#include "language/localization_delegates.h"

#include "language/application.h"

namespace qiro {

bool TranslationsDelegate::isSupported(const Locale &locale) const
{
    return APPLIC().isSupported(locale);
}

Translations TranslationsDelegate::load(const Locale &locale) const
{
    return Translations::load(locale);
}

Translations SpecificLocalizationDelegate::load(const Locale &locale) const
{
    return Translations::load(m_overrideLocale.value_or(locale));
}

} // namespace qiro
