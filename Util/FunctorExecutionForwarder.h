#pragma once

/// @file
/// Running functions in another thread's event loop.

#include <Util/ZQtUtilExport.h>

#include <QObject>

#include <functional>

namespace Zelvan::Util {

/// Runs functions in the thread the forwarder lives in (see QObject::moveToThread).
/// Forward returns at once, from any thread; the function runs later, on a pass of the
/// receiving thread's event loop (never inside Forward, even when called from that
/// thread). Functions forwarded from one thread run one at a time, in the order of the
/// Forward calls. Functions still queued when the forwarder is destroyed never run.
/// The receiving thread must run a Qt event loop; forwarded functions must not throw.
class ZQTUTIL_EXPORT FunctorExecutionForwarder : public QObject
{
    Q_OBJECT
public:
    /// A forwarded function; registered with Qt's meta-types as "FunctorType". Qt 6 names
    /// every meta-type by its C++ spelling: there QMetaType::fromName("FunctorType") finds
    /// it, and its name() is "std::function<void()>".
    using FunctorType = std::function<void()>;

    /// Throws std::logic_error "Failed to connect signal and slot" if the queued
    /// connection to itself cannot be made.
    FunctorExecutionForwarder();
    ~FunctorExecutionForwarder() override;

    /// An empty function is dropped when it arrives.
    void Forward(FunctorType f) const;

Q_SIGNALS:
    /// Emitted by Forward; its queued connection to the forwarder itself runs `f`.
    void ExecuteFunctor(const FunctorType& f) const;

private Q_SLOTS:
    void OnExecuteFunctor(const FunctorType& f);
};

} // namespace Zelvan::Util
