/*
 * Ties a mesh renderer to the scene's 3D system: enabling adds it there, disabling removes it. The
 * material is looked up on first use and then held, so drawing, swapping and copying go through
 * one pointer. World bounds are worked out afresh from the mesh and transform on each call.
 */
#include "engine/scene3d/MeshRenderer.h"

#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

void MeshRenderer::onEnable() { scene3d(world()).add(*this); }
void MeshRenderer::onDisable() { scene3d(world()).remove(*this); }

std::shared_ptr<Material> MeshRenderer::sharedMaterial() {
    // A null pointer means "not looked up yet", so passing null to `setSharedMaterial` brings back
    // the material of `MaterialFile` on the next call.
    if (!m_material)
        m_material = MaterialFile.empty() ? scene3d(world()).defaultMaterial() : scene3d(world()).material(MaterialFile);
    return m_material;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }

void MeshRenderer::setMaterial(const MaterialAsset& asset) {
    MaterialFile = asset;
    // Dropping the held pointer forces the new lookup; a private copy is let go here too.
    m_material.reset();
}

std::shared_ptr<Material> MeshRenderer::makeMaterialUnique() {
    m_material = sharedMaterial()->clone();
    return m_material;
}

void MeshRenderer::worldBounds(glm::vec3& min, glm::vec3& max) const {
    const MeshData& mesh = primitiveMesh(Mesh);
    const glm::mat4 m = transform().localToWorldMatrix();
    // The box starts inside out, so the first corner sets both ends.
    min = glm::vec3(std::numeric_limits<float>::max());
    max = glm::vec3(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
        // Bits of `corner` pick the ends: 5 (binary 101) takes max x, min y, max z. All eight are
        // needed because a rotation can make any of them the outermost.
        const glm::vec3 local((corner & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                              (corner & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                              (corner & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
        const glm::vec3 p = glm::vec3(m * glm::vec4(local, 1.0f));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

VELMORRA_REGISTER(MeshRenderer) {
    type.field("Mesh", &MeshRenderer::Mesh);
    type.field("Material", &MeshRenderer::MaterialFile);
}

}  // namespace engine
