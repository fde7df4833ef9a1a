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

public:
    enum class Style
    {
        Message,
        List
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

    // "ok" closes the dialog with a result of its own, so the flow that opened it with
    // Navigator::pushForResult tells it from a close by the back action or the scrim.
    Q_INVOKABLE void ok();
    [[nodiscard]] static bool isOk(const QVariant &result)
    {
        return result.typeId() == QMetaType::Bool && result.toBool();
    }

private:
    QStringList m_textKeys;
    RouteKind m_kind;
    bool m_hasOkButton;
    Style m_style;
};

} // namespace qiro
