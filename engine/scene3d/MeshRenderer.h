#pragma once
// Draws one of the built-in meshes with a material at its object's
// placement. The material is shared with every renderer that names the same
// file; `makeMaterialUnique()` gives this renderer a private copy instead.

#include <memory>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/PrimitiveMesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    PrimitiveMesh Mesh = PrimitiveMesh::Box;
    MaterialAsset MaterialFile;  // "Material" in scene files; empty: plain white

    void onEnable() override;
    void onDisable() override;

    // The material drawn: the shared one of `MaterialFile`, or what code set.
    std::shared_ptr<Material> sharedMaterial();
    void setSharedMaterial(std::shared_ptr<Material> material);
    // Switches to another material file (shared with its other users).
    void setMaterial(const MaterialAsset& asset);
    // Replaces the shared material by a copy only this renderer uses, and returns it.
    std::shared_ptr<Material> makeMaterialUnique();

    // The mesh's bounds in world space (an axis-aligned box around the placed mesh).
    void worldBounds(glm::vec3& min, glm::vec3& max) const;

private:
    std::shared_ptr<Material> m_material;
};

}  // namespace engine
