#pragma once

#include <QString>

// An amount in ringgit as shown to people: "RM 12.50".
QString formatMoney(double amount);
