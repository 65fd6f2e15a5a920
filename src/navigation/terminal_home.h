// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/single_instance.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Where a signed-in user lands: the restaurant floor, or the retail counter of a shop terminal,
// which the drawer then lists as well. Chosen once by whoever installs the terminal.
class TerminalHome : public QObject, public SingleInstance<TerminalHome>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString route READ route CONSTANT)
    Q_PROPERTY(bool isRetail READ isRetail CONSTANT)

public:
    enum class Kind { Restaurant, Retail };

    // No default argument: QML 6.4 would build a second one of its own with a default
    // constructor instead of asking create() for this one.
    TerminalHome(Kind kind, QObject *parent);

    Kind kind() const { return m_kind; }
    bool isRetail() const { return m_kind == Kind::Retail; }
    // The route of the home screen: "/restaurant" or "/pos".
    QString route() const;

private:
    Kind m_kind;
};
