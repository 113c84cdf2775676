// The start two paths share in whole components, for the tables that walk a
// path from where the one before it left off.
#pragma once

#include <stddef.h>

#include <string>

// Where the shared start of a and b ends: at a place where a component ends,
// or none has begun yet, in both paths. The predicate says what separates.
inline size_t SharedComponentsEnd(const std::string& a, const std::string& b, bool (*separator)(char)) {
    size_t limit = a.size() < b.size() ? a.size() : b.size();
    size_t at = 0;
    while (at < limit && a[at] == b[at]) at++;
    bool ends = (at == a.size() || separator(a[at])) && (at == b.size() || separator(b[at]));
    if (!ends)
        while (at > 0 && !separator(a[at - 1])) at--;
    return at;
}
