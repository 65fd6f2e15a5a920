// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// Reads a catalogue reply ({"success": ..., "data": [product, ...]}) straight into rows of the
// local products table, without building the reply's document first: a whole catalogue is
// parsed and mapped in one pass. The result is {"success": <as received>, "data": [row, ...]},
// with "data" only when the reply had a list there. Each row holds id, name, sku, price (the
// received price's text form as a decimal, 0.0 when it is none), image, category_id (from
// product_category_id) and updated_at. Throws AppException for text that is not JSON, a list
// element that is not an object, an object or list where a column needs a single value, or
// more than MaxProducts products.
namespace CatalogueReader {

// Read into rows rather than a document, a catalogue may be longer than an ordinary reply; the
// rows are bounded by their number, as a list of empty objects would make many from few bytes.
inline constexpr qsizetype MaxReplyBytes = 64 * 1024 * 1024;
inline constexpr std::size_t MaxProducts = 200000;

Json read(const QByteArray &bytes, const QString &updatedAt);

} // namespace CatalogueReader
