#pragma once

#include "player/lesson_player.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qiro::ui {

// Draws the pictures of a lesson player: the latest frame fitted into the item with its aspect
// ratio kept and centred, the rest black. It only reads `frame()`, so it draws any player the
// same way on every system.
class VideoView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qiro::LessonPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // True once a picture is shown; false while the area is black.
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)

public:
    explicit VideoView(QQuickItem *parent = nullptr);
    ~VideoView() override;

    [[nodiscard]] qiro::LessonPlayer *player() const;
    void setPlayer(qiro::LessonPlayer *player);
    [[nodiscard]] bool hasFrame() const { return !m_frame.isNull(); }

    // Where a picture of the given size lands inside an area: as large as fits, centred.
    [[nodiscard]] static QRectF fittedRect(const QSizeF &picture, const QRectF &area);

Q_SIGNALS:
    void playerChanged();
    void hasFrameChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void releaseResources() override;

private:
    void takeFrame();

    QPointer<qiro::LessonPlayer> m_player;
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_destroyedConnection;
    // The picture to draw; replaced on the user-interface thread, read by updatePaintNode while
    // that thread is blocked, so it needs no lock.
    QImage m_frame;
    bool m_frameDirty = false;
};

} // namespace qiro::ui
