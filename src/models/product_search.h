// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/product.h"

#include <QString>

#include <optional>
#include <vector>

// The catalogue as read from the local database, searched without asking the database again:
// a text matches the products whose name or SKU contains it, whatever the case. The products
// keep the order they were read in.
class ProductSearch
{
public:
    ProductSearch() = default;
    // From products rows; throws what Product::fromJson throws for a row it cannot read.
    explicit ProductSearch(const std::vector<Json> &rows);

    // Every product for an absent or empty text.
    std::vector<Product> matching(const std::optional<QString> &text) const;

private:
    struct Entry
    {
        Product product;
        // Case-folded once, so a keystroke folds only what was typed.
        QString foldedName;
        QString foldedSku;
    };
    std::vector<Entry> m_entries;
};
