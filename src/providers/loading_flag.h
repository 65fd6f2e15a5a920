// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The one "loading" state that a products fetch and a shift change both raise and lower: a
// view shows a single busy sign for either.
class LoadingFlag : public QObject
{
    Q_OBJECT

public:
    explicit LoadingFlag(QObject *parent = nullptr);

    bool isSet() const { return m_set; }
    // Announces changed only when the state changes.
    void set(bool loading);

Q_SIGNALS:
    void changed();

private:
    bool m_set = false;
};
