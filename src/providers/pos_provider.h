#pragma once

#include <QObject>
#include <QQmlEngine>

// The observable state the selling screens share.
class PosProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PosProvider(QObject *parent = nullptr);

    static PosProvider *create(QQmlEngine *, QJSEngine *);
    static void setInstance(PosProvider *provider);
};
