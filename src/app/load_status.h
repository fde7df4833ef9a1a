#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// How far something a screen loads has come: a list's first page, a course's details, a
// document. The same three states for every screen, so views compare them by name.
namespace LoadStatus {
Q_NAMESPACE
QML_ELEMENT

enum Value
{
    Waiting = 0,
    Failed = 1,
    Loaded = 2
};
Q_ENUM_NS(Value)

} // namespace LoadStatus

// The retry button of a failure view: its label, or a spinner while the try it started holds.
namespace RetryState {
Q_NAMESPACE
QML_ELEMENT

enum Value
{
    Idle = 0,
    Busy = 1
};
Q_ENUM_NS(Value)

} // namespace RetryState

} // namespace qiro
