// Filling a type descriptor.
#include "reflection/type_descriptor.h"

#include <utility>

namespace reflection {

// Moves the operations into the target and copies the rest, overwriting earlier contents without a
// check or a lock. The kind information is stored as a bare pointer, so it must live as long as
// the descriptor is used.
void registerType(TypeDescriptor& target, std::function<void(void*)> construct,
                  std::function<void(void*)> destroy,
                  std::function<void(void*, const void*)> copyAssign,
                  std::function<void(void*, void*)> moveAssign, uint32_t size, uint32_t alignment,
                  const KindRef& kind) {
    target.construct = std::move(construct);
    target.destroy = std::move(destroy);
    target.copyAssign = std::move(copyAssign);
    target.moveAssign = std::move(moveAssign);
    target.kind = kind.kind;
    target.kindInfo = kind.kindInfo;
    target.size = size;
    target.alignment = alignment;
}

} // namespace reflection
