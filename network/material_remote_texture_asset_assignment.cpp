// The remote texture component: one download at a time, superseded ones ending silently, and a material that never
// keeps a destroyed texture.
#include "network/material_remote_texture_asset_assignment.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/renderer.h"

namespace Corvane::Asset {

MaterialRemoteTextureAssetAssignment::MaterialRemoteTextureAssetAssignment() = default;

MaterialRemoteTextureAssetAssignment::~MaterialRemoteTextureAssetAssignment() = default;

void MaterialRemoteTextureAssetAssignment::Awake()
{
    if (engine::Renderer* renderer = GetGameObject()->GetComponent<engine::Renderer>())
        m_material = renderer->GetMaterial();
    else
        engine::Log::Error("MaterialRemoteTextureAssetAssignment needs a renderer on its object.");
}

void MaterialRemoteTextureAssetAssignment::SetTextureRemotePath(std::optional<std::string> value)
{
    if (value == m_textureRemotePath || !value || value->empty())
        return;
    m_textureRemotePath = std::move(value);
    // The routine still waiting on it sees that it is no longer the current one and ends without a word.
    if (const std::shared_ptr<engine::WebRequest> superseded = std::exchange(m_request, nullptr))
        superseded->Abort();
    StartCoroutine(DoRequestTexture(*m_textureRemotePath));
}

engine::Routine MaterialRemoteTextureAssetAssignment::DoRequestTexture(std::string url)
{
    ReleaseDownloaded();
    // The routine owns its request: stopped early (the object deactivated), it still lets go of it.
    const std::shared_ptr<engine::WebRequest> request = engine::WebRequest::GetTexture(std::move(url));
    m_request = request;
    request->SendWebRequest();
    co_await request;
    if (m_request != request)
        co_return;
    m_request.reset();
    if (!request->Succeeded()) {
        engine::Log::Warning("Remote image request error : " + request->GetError() + ".");
        co_return;
    }
    m_downloadedTexture = request->GetTexture();
    if (engine::Material* material = m_material.Get(); material && !m_property.empty())
        material->SetTexture(m_property, m_downloadedTexture.get());
}

void MaterialRemoteTextureAssetAssignment::ReleaseDownloaded()
{
    if (!m_downloadedTexture)
        return;
    if (engine::Material* material = m_material.Get(); material && !m_property.empty() &&
                                                         material->GetTexture(m_property) == m_downloadedTexture.get())
        material->SetTexture(m_property, nullptr);
    engine::Object::Destroy(m_downloadedTexture.get());
    m_downloadedTexture.reset();
}

void MaterialRemoteTextureAssetAssignment::OnDisable()
{
    if (m_request)
        m_request->Abort();
}

void MaterialRemoteTextureAssetAssignment::OnDestroy() { ReleaseDownloaded(); }

void MaterialRemoteTextureAssetAssignment::Reflect(engine::FieldList<MaterialRemoteTextureAssetAssignment>& fields)
{
    fields.Add("Property", &MaterialRemoteTextureAssetAssignment::m_property);
}

} // namespace Corvane::Asset
