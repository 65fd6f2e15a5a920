// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The change of the payment just taken, shown large along the bottom of the window until the
// next order starts or staff close it. Over the window, not in a screen: a settled table's
// screen closes at once. Views pass their state's payment on here, as they do notices.
class ChangeDue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString changeText READ changeText NOTIFY changed)

public:
    using QObject::QObject;

    bool isShown() const { return m_shown; }
    const QString &heading() const { return m_heading; }
    const QString &changeText() const { return m_changeText; }

    Q_INVOKABLE void show(const QString &heading, const QString &changeText);
    // Closed by staff, or the next order's first line.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    bool m_shown = false;
    QString m_heading;
    QString m_changeText;
};
