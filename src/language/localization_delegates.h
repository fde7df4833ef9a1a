#pragma once

#include "language/locale.h"
#include "language/translations.h"

#include <optional>

namespace qiro {

// A provider of the Translations table for the root. The root asks its providers in order and
// uses the first that supports the locale in effect.
class LocalizationDelegate
{
public:
    virtual ~LocalizationDelegate() = default;
    [[nodiscard]] virtual bool isSupported(const Locale &locale) const = 0;
    virtual Translations load(const Locale &locale) const = 0;
    // Whether a rebuild of the root must load the table again.
    [[nodiscard]] virtual bool shouldReload() const = 0;
};

// Supports the languages of APPLIC and loads the locale it is given; never reloads on its own.
class TranslationsDelegate final : public LocalizationDelegate
{
public:
    [[nodiscard]] bool isSupported(const Locale &locale) const override;
    Translations load(const Locale &locale) const override;
    [[nodiscard]] bool shouldReload() const override { return false; }
};

// Bound to one chosen locale (or none): supports every locale once bound, and always loads its
// own; reloads on every rebuild, so a change of language always reaches the table.
class SpecificLocalizationDelegate final : public LocalizationDelegate
{
public:
    explicit SpecificLocalizationDelegate(std::optional<Locale> overrideLocale = std::nullopt)
        : m_overrideLocale(std::move(overrideLocale))
    {
    }
    [[nodiscard]] bool isSupported(const Locale &) const override { return m_overrideLocale.has_value(); }
    Translations load(const Locale &locale) const override;
    [[nodiscard]] bool shouldReload() const override { return true; }
    [[nodiscard]] const std::optional<Locale> &overrideLocale() const { return m_overrideLocale; }

private:
    std::optional<Locale> m_overrideLocale;
};

} // namespace qiro
