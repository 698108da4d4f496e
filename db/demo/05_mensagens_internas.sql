-- Demo internal messages between branches (GLB_EMAIL), read by the message form, and the company's
-- SMTP server for the e-mail form: the local machine, so a demo mail never leaves it.
INSERT INTO GLB_EMAIL (CD_EMP, CD_FILIAL, CD_CTR, STS_MSG, EMAIL_ORIG, EMAIL_DEST, ASSUNTO, MSG) VALUES
    (1, 3, 57, 0, 'paulista@ambrel.com.br', 'asasul@ambrel.com.br', 'Fechamento do caixa de março',
     'Bom dia,' || char(13) || char(10) || char(13) || char(10) ||
     'O fechamento do caixa de 31/03/2025 segue com as notas de entrada do mês.' || char(13) || char(10) ||
     'Atenciosamente,' || char(13) || char(10) || 'Ambrel Paulista'),
    (1, 2, 12, 1, 'taguatinga@ambrel.com.br', 'asasul@ambrel.com.br', 'Inventário',
     'A contagem do inventário foi concluída.');

INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'SERVIDOR_SMTP_OZUR', 'localhost');
