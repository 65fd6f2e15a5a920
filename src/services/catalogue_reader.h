// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

// Reads a catalogue reply ({"success": ..., "data": [product, ...]}) straight into rows of the
// local products table, without building the reply's document first: a whole catalogue is
// parsed and mapped in one pass. The result is {"success": <as received>, "data": [row, ...]},
// with "data" only when the reply had a list there. Each row holds id, name, sku, price (the
// received price's text form as a decimal, 0.0 when it is none), image, category_id (from
// product_category_id) and updated_at. Throws AppException for text that is not JSON, a list
// element that is not an object, or an object or list where a column needs a single value.
namespace CatalogueReader {

Json read(const QByteArray &bytes, const QString &updatedAt);

} // namespace CatalogueReader
