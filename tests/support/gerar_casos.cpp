// Test support: cases of a database value tried through gerar.
#include "support/gerar_casos.h"

#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

namespace ambrel::teste {

namespace fs = std::filesystem;

// A run of the demo month, its file kept, then each case on a fresh copy of the database: refused with
// the earlier file kept; then each sound variant published.
void ConfereCasosGerar(const std::vector<std::string>& args, const fs::path& arquivo,
                       const std::vector<CasoGerar>& recusas, const std::vector<const char*>& aceitos,
                       const fs::path& raiz)
{
    Saida boa = gerar(args);
    ASSERT_EQ(boa.codigo, 0) << boa.texto;
    const std::string anterior = leBytes(arquivo);
    ASSERT_FALSE(anterior.empty());
    const fs::path banco = raiz / "dados" / "demo.db";
    const fs::path original = raiz / "demo_original.db";
    fs::copy_file(banco, original, fs::copy_options::overwrite_existing);
    for (const CasoGerar& c : recusas) {
        SCOPED_TRACE(c.sql);
        alteraBanco(original, banco, c.sql);
        Saida s = gerar(args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
        EXPECT_TRUE(contem(s.texto, c.achado)) << s.texto;
        EXPECT_EQ(leBytes(arquivo), anterior);
        for (const std::string& n : arquivos(arquivo.parent_path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        const fs::path lista = fiscal::CaminhoInconsistencias(arquivo);
        if (contem(s.texto, "linha ")) { // the file's check refused it (not a writer's stop)
            EXPECT_TRUE(contem(s.texto, "registro ") && contem(s.texto, "campo ")) << s.texto;
            EXPECT_TRUE(contem(leBytes(lista), c.achado)) << leBytes(lista);
        }
        fs::remove(lista);
    }
    for (const char* sql : aceitos) {
        SCOPED_TRACE(sql);
        alteraBanco(original, banco, sql);
        Saida s = gerar(args);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        EXPECT_FALSE(fs::exists(fiscal::CaminhoInconsistencias(arquivo)));
    }
}

std::string trocaCampo(std::string bytes, const std::string& inicio, std::size_t campo,
                       const std::string& valor)
{
    std::size_t p = 0; // the first line, or the first one after a line end
    if (bytes.compare(0, inicio.size(), inicio) != 0) {
        p = bytes.find("\r\n" + inicio);
        if (p == std::string::npos) return {};
        p += 2;
    }
    for (std::size_t i = 0; i < campo; ++i)
        p = bytes.find('|', p) + 1;
    const std::size_t fim = bytes.find('|', p);
    return bytes.replace(p, fim - p, valor);
}

} // namespace ambrel::teste
