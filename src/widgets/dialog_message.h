#pragma once

#include "app/screen.h"

#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// The small modal message of nearly every form: one or more translated texts and, usually, one
// "ok" button. Its texts are kept as keys so that the view shows them in the current language.
class DialogMessage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DialogMessageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QStringList textKeys READ textKeys CONSTANT)
    Q_PROPERTY(bool hasOkButton READ hasOkButton CONSTANT)
    // The lines are a list of complaints ("- " before each, in the error colour).
    Q_PROPERTY(bool listStyle READ listStyle CONSTANT)
    // The text is a warning, in the error colour.
    Q_PROPERTY(bool alertStyle READ alertStyle CONSTANT)

public:
    enum class Style
    {
        Message,
        List,
        Alert
    };

    explicit DialogMessage(QStringList textKeys, RouteKind kind = RouteKind::Dialog, bool hasOkButton = true,
                           Style style = Style::Message, QObject *parent = nullptr);

    // A one-text dialog whose "ok" closes it.
    [[nodiscard]] static DialogMessage *message(const QString &textKey);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return m_kind; }

    [[nodiscard]] QStringList textKeys() const { return m_textKeys; }
    [[nodiscard]] bool hasOkButton() const { return m_hasOkButton; }
    [[nodiscard]] bool listStyle() const { return m_style == Style::List; }
    [[nodiscard]] bool alertStyle() const { return m_style == Style::Alert; }

    // For a result whose "ok" starts work that may fail and be tried again: "ok" then only
    // reports okPressed(), and the dialog stays until the program closes it.
    void keepOpenOnOk() { m_keptOpenOnOk = true; }

    // "ok" closes the dialog with a result of its own, so the flow that opened it with
    // Navigator::pushForResult tells it from a close by the back action or the scrim.
    Q_INVOKABLE void ok();
    [[nodiscard]] static bool isOk(const QVariant &result)
    {
        return result.typeId() == QMetaType::Bool && result.toBool();
    }

Q_SIGNALS:
    void okPressed();

private:
    QStringList m_textKeys;
    RouteKind m_kind;
    bool m_hasOkButton;
    Style m_style;
    bool m_keptOpenOnOk = false;
};

} // namespace qiro
