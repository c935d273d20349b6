// Puts a texture from a web server into a texture property of its renderer's own material; each URL is fetched
// anew, without the remote file cache.
#pragma once

#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/web/web_request.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvane::Asset {

class MaterialRemoteTextureAssetAssignment final : public engine::Behaviour {
public:
    MaterialRemoteTextureAssetAssignment();
    ~MaterialRemoteTextureAssetAssignment() override;

    // The material's texture property to fill; empty downloads but sets nothing.
    const std::string& GetProperty() const { return m_property; }
    void SetProperty(std::string property) { m_property = std::move(property); }

    const std::optional<std::string>& TextureRemotePath() const { return m_textureRemotePath; }
    // A new URL (not nil, not "") gives up a download still in flight and starts one of its own. The same URL does
    // nothing, also after a download that failed or was aborted.
    void SetTextureRemotePath(std::optional<std::string> value);

    // The texture of the latest successful download, owned by the component.
    engine::Texture2D* DownloadedTexture() const { return m_downloadedTexture.get(); }
    engine::Material* GetMaterial() const { return m_material.Get(); }

    // "Property". Registered as "MaterialRemoteTextureAssetAssignment".
    static void Reflect(engine::FieldList<MaterialRemoteTextureAssetAssignment>& fields);

protected:
    void Awake() override;
    // Aborts the download in flight; it ends with the warning and the abort's text.
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine DoRequestTexture(std::string url);
    // Takes the downloaded texture out of the material and destroys it.
    void ReleaseDownloaded();

    std::string m_property;
    engine::Ref<engine::Material> m_material;
    std::optional<std::string> m_textureRemotePath;
    std::shared_ptr<engine::WebRequest> m_request;
    std::shared_ptr<engine::Texture2D> m_downloadedTexture;
};

} // namespace Corvane::Asset
