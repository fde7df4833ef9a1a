#pragma once

#include "language/locale.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace qiro {

// The application-wide registry of languages.
class Application
{
public:
    // The languages the program ships texts for, in this order.
    const QStringList supportedLanguagesCodes{QStringLiteral("en"), QStringLiteral("ar")};

    // The supported codes, in order, each as a locale with an empty country code.
    [[nodiscard]] QList<Locale> supportedLocales() const;

    // Whether the locale's canonical language code is one of the supported codes.
    [[nodiscard]] bool isSupported(const Locale &locale) const;

    // Called with the new locale when the language changes; empty until the application root
    // installs its handler.
    std::function<void(const Locale &)> onLocaleChanged;
};

// The one registry, created on first use.
[[nodiscard]] Application &APPLIC();

} // namespace qiro
