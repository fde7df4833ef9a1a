#pragma once

#include "app/screen.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// One advertisement over the catalogue: its picture, title and text, a button that calls the
// service's short number, and a close button. The catalogue decides when it shows.
class PopupAdsWidget final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PopupAdsWidgetState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    // The title and the text cut into paragraphs, so that each is laid out in its own direction
    // (an Arabic line and its English one under it).
    Q_PROPERTY(QStringList titleParagraphs READ titleParagraphs CONSTANT)
    Q_PROPERTY(QStringList bodyParagraphs READ bodyParagraphs CONSTANT)

public:
    PopupAdsWidget(QString title, QString body, QString imageUrl, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString body() const { return m_body; }
    [[nodiscard]] QString imageUrl() const { return m_imageUrl; }
    [[nodiscard]] QStringList titleParagraphs() const;
    [[nodiscard]] QStringList bodyParagraphs() const;

    // "tel://" followed by the short number; the popup stays open.
    [[nodiscard]] static QUrl callUrl();
    // Asks the system to call the short number. Nothing happens when no program takes tel: links.
    Q_INVOKABLE void callNow();
    // The close button.
    Q_INVOKABLE void dismiss();

private:
    QString m_title;
    QString m_body;
    QString m_imageUrl;
};

} // namespace qiro
