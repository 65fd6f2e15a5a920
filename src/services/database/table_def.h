// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <algorithm>
#include <string_view>
#include <vector>

// One table of the schema: its name, its columns in order (the only column names any
// statement is ever built from), which of them are TEXT columns, and its creation statement.
struct TableDef
{
    std::string_view name;
    std::vector<std::string_view> columns;
    std::vector<std::string_view> textColumns;
    const char *ddl;

    int columnIndex(std::string_view key) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == key) {
                return int(i);
            }
        }
        return -1;
    }
    bool isText(std::size_t index) const
    {
        return std::find(textColumns.begin(), textColumns.end(), columns[index]) != textColumns.end();
    }
    QString qname() const { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
};
