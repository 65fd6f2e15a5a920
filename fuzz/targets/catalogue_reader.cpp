// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue pull: the reply's bytes arrive in chunks of any size, are joined as the HTTP
// client joins them, read into rows, and each row read back as the product the database gives.
#include "core/errors.h"
#include "fuzz_target.h"
#include "models/product.h"
#include "services/catalogue_reader.h"

#include <QByteArrayList>

#include <random>

TALLYVANE_FUZZ_TARGET(catalogue_reader)
{
    if (input.isEmpty()) {
        return;
    }
    // The first byte seeds the chunk sizes; the rest is the reply.
    std::minstd_rand sizes(static_cast<unsigned char>(input.front()));
    const QByteArray reply = input.mid(1);
    QByteArrayList chunks;
    for (qsizetype at = 0; at < reply.size();) {
        const qsizetype size = qsizetype(sizes() % 64) + 1;
        chunks << reply.mid(at, size);
        at += size;
    }
    Json rows;
    try {
        rows = CatalogueReader::read(chunks.join(), QStringLiteral("2026-01-01T00:00:00.000"));
    } catch (const AppException &) {
        return;
    }
    for (const Json &row : jsonMember(rows, "data")) {
        try {
            Product::fromJson(row);
        } catch (const AppException &) {
        }
    }
}
