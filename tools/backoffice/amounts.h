#pragma once

#include <cmath>

// Amounts are ringgit with two decimals; every stored or summed amount goes through here.
inline double roundMoney(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}
