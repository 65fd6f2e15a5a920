// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/kitchen_claim_renewal.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "services/api_service.h"

#include <QCoroTask>

#include <algorithm>

namespace {

// Fire and forget: a renewal that fails leaves the claim to lapse, which the confirmation finds.
QCoro::Task<> renewClaim(ApiService &api, qint64 tableId, QByteArray version)
{
    try {
        auto renewing = api.renewRestaurantKitchenClaim(tableId, std::move(version));
        co_await std::move(renewing);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Kitchen claim not renewed: ") + Errors::userText(error));
    }
}

} // namespace

KitchenClaimRenewal::KitchenClaimRenewal(ApiService &api, qint64 tableId, QByteArray version,
                                         std::chrono::milliseconds claimFor, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_tableId(tableId)
    , m_version(std::move(version))
{
    // Three chances before it lapses, for a renewal lost on the way.
    m_timer.setInterval(std::max(claimFor / 3, std::chrono::milliseconds(100)));
    connect(&m_timer, &QTimer::timeout, this, &KitchenClaimRenewal::renew);
    m_timer.start();
}

void KitchenClaimRenewal::renew()
{
    renewClaim(m_api, m_tableId, m_version);
}
