#include "language/application.h"

#include "utilities/services.h"

namespace qiro {

QList<Locale> Application::supportedLocales() const
{
    QList<Locale> locales;
    locales.reserve(supportedLanguagesCodes.size());
    for (const QString &code : supportedLanguagesCodes)
        locales.append(Locale{code, QString()});
    return locales;
}

bool Application::isSupported(const Locale &locale) const
{
    return supportedLanguagesCodes.contains(locale.canonicalLanguageCode());
}

Application &APPLIC()
{
    return Services::current().get<Application>();
}

} // namespace qiro
