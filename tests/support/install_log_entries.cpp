/*
 * Turns each item into an entry and links it at the tail of the log's doubly linked list.
 */
#include "support/install_log_entries.hpp"

#include <memory>

namespace hm_test {

void append_entries(uninstall::install_log& log, const std::vector<log_item>& items) {
    for (const log_item& item : items) {
        auto e = std::make_unique<uninstall::install_log::entry>();
        e->kind = item.kind;
        e->category = item.category;
        e->path = item.path;
        e->prev = log.last;
        (log.last ? log.last->next : log.first) = e.get();
        // Released only once linked, so the log takes ownership of every entry it reaches.
        log.last = e.release();
    }
}

}  // namespace hm_test
