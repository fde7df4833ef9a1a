#pragma once

#include "app/screen.h"

#include <QtQml/qqmlregistration.h>

namespace qiro {

// A spinner over the screens while a flow of the screen beneath works, and, if that flow fails
// without an answer, the failure and a way back.
class ProgressDialog final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProgressDialogState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    explicit ProgressDialog(RouteKind kind, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return m_kind; }

    [[nodiscard]] bool failed() const { return m_failed; }
    // The work stopped without an answer: the spinner gives way to the failure and a close button.
    void fail();
    // The close button of the failure.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void failedChanged();

private:
    RouteKind m_kind;
    bool m_failed = false;
};

} // namespace qiro
