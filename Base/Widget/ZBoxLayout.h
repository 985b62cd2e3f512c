#pragma once

/// @file
/// Box layouts filled in one call.

#include <Base/Widget/LayoutHelpers.h>
#include <Base/Widget/ZelvanWidgetExport.h>

#include <QBoxLayout>

#include <initializer_list>

/// A box layout that is filled in one call.
class ZELVANWIDGET_EXPORT ZBoxLayout : public QBoxLayout
{
    Q_OBJECT
public:
    /// A layout of `direction`, installed on `parent` when it is not null.
    ZBoxLayout(Direction direction, QWidget* parent);
    ~ZBoxLayout() override;

    /// Appends the items in list order.
    void addItems(const std::initializer_list<LayoutHelpers::BoxItem>& items);
    /// Appends the parent widget's child widgets that are not windows and not yet in this
    /// layout, in the order they were created.
    ZBoxLayout* autoFill();
};

/// A top-to-bottom ZBoxLayout, installed on `parent`.
class ZELVANWIDGET_EXPORT ZVBoxLayout : public ZBoxLayout
{
    Q_OBJECT
public:
    /// Installed on `parent` when it is not null.
    explicit ZVBoxLayout(QWidget* parent);
    ~ZVBoxLayout() override;
};
