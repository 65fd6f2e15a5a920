// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/product_search.h"

// Folds the name and SKU of each row up front, then answers a search by scanning the entries for
// the folded text. The results are copies, so they outlive the search object.
ProductSearch::ProductSearch(const std::vector<Json> &rows)
{
    m_entries.reserve(rows.size());
    for (const Json &row : rows) {
        Product product = Product::fromJson(row);
        const Json &sku = jsonMember(row, "sku");
        // Must come before product is moved into the entry.
        QString foldedName = product.name.toCaseFolded();
        // A null SKU is kept as an empty text, which contains no typed text.
        m_entries.push_back({std::move(product), std::move(foldedName),
                             sku.is_string() ? QString::fromStdString(sku.get<std::string>()).toCaseFolded() : QString()});
    }
}

std::vector<Product> ProductSearch::matching(const std::optional<QString> &text) const
{
    std::vector<Product> found;
    // A text of spaces is not empty and is searched as it stands.
    if (!text || text->isEmpty()) {
        found.reserve(m_entries.size());
        for (const Entry &entry : m_entries) {
            found.push_back(entry.product);
        }
        return found;
    }
    const QString folded = text->toCaseFolded();
    for (const Entry &entry : m_entries) {
        if (entry.foldedName.contains(folded) || entry.foldedSku.contains(folded)) {
            found.push_back(entry.product);
        }
    }
    return found;
}
