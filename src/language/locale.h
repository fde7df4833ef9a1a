#pragma once

#include <QString>
#include <QStringView>

namespace qiro {

// A language and a country, as the program names them. Kept as plain codes rather than QLocale,
// which would rewrite some codes itself and so hide what the program was asked for.
struct Locale
{
    QString languageCode;
    QString countryCode; // the program always leaves it empty

    // The language code with a deprecated code replaced by its preferred value ("iw" → "he").
    [[nodiscard]] QString canonicalLanguageCode() const;

    friend bool operator==(const Locale &, const Locale &) = default;
};

// Replaces a language subtag that the IANA Language Subtag Registry marks deprecated and gives a
// Preferred-Value by that value ("iw" → "he", "in" → "id", "ji" → "yi", "jw" → "jv", "mo" → "ro", and
// the three-letter ones); every other code comes back unchanged. Codes are matched as written
// (lower case, as the registry has them).
[[nodiscard]] QString canonicalLanguageCode(const QString &code);

} // namespace qiro
