#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// What the display window is started with. Absent values were missing or unusable
// in the launch argument.
struct CustomerDisplayStart
{
    QString windowId;
    std::optional<QString> domain;
    std::optional<QString> companyName;
    std::optional<double> targetX;
    std::optional<double> targetY;
    std::optional<double> targetW;
    std::optional<double> targetH;
};

// State of the customer-facing window: what it was started with and what it shows.
class CustomerDisplayScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the display window at start-up")
    Q_PROPERTY(QString windowId READ windowId CONSTANT)
    Q_PROPERTY(QString domain READ domain CONSTANT)
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    Q_PROPERTY(QString businessName READ businessName CONSTANT)
    Q_PROPERTY(bool hasTarget READ hasTarget CONSTANT)
    Q_PROPERTY(double targetX READ targetX CONSTANT)
    Q_PROPERTY(double targetY READ targetY CONSTANT)
    Q_PROPERTY(double targetW READ targetW CONSTANT)
    Q_PROPERTY(double targetH READ targetH CONSTANT)

public:
    explicit CustomerDisplayScreenState(CustomerDisplayStart start, QObject *parent = nullptr);

    QString windowId() const { return m_start.windowId; }
    // Empty when absent.
    QString domain() const { return m_start.domain.value_or(QString()); }
    QString companyName() const { return m_start.companyName.value_or(QString()); }
    // The name shown to the customer: the company name, or the product's own when none came.
    QString businessName() const;
    // The window goes onto the target area only when all four edges are known.
    bool hasTarget() const;
    // 0 when absent.
    double targetX() const { return m_start.targetX.value_or(0.0); }
    double targetY() const { return m_start.targetY.value_or(0.0); }
    double targetW() const { return m_start.targetW.value_or(0.0); }
    double targetH() const { return m_start.targetH.value_or(0.0); }

private:
    CustomerDisplayStart m_start;
};
