/*
 * Keeps the values the display window was started with and answers from them, with a fixed
 * business name when no company name came.
 */
#include "screens/customer_display_screen_state.h"

CustomerDisplayScreenState::CustomerDisplayScreenState(CustomerDisplayStart start, QObject *parent)
    : QObject(parent)
    , m_start(std::move(start))
{
}

QString CustomerDisplayScreenState::businessName() const
{
    return m_start.companyName.value_or(QStringLiteral("Tallyvane POS"));
}

bool CustomerDisplayScreenState::hasTarget() const
{
    return m_start.targetX && m_start.targetY && m_start.targetW && m_start.targetH;
}
