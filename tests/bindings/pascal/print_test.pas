// SPDX-License-Identifier: LGPL-2.1-or-later
{ The Free Pascal bindings against libquilvane.so: prints through the
  printer at the address given, reads its model and status.

    print_test <address> }
program print_test;

{$MODE DELPHI}

uses
  Quilvane;

var
  Failures: Integer = 0;
  Address: AnsiString;
  Model, Version: array[0..63] of AnsiChar;
  Ports: array[0..65535] of AnsiChar;

procedure Check(Condition: Boolean; const What: AnsiString);
begin
  if Condition then
    WriteLn('ok   ', What)
  else
  begin
    WriteLn('FAIL ', What);
    Inc(Failures);
  end;
end;

begin
  Address := ParamStr(1);
  FillChar(Version, SizeOf(Version), 0);
  Check((VEK_VersaoLib(@Version[0]) = 1) and (PAnsiChar(@Version[0]) = '01.00.00'),
        'VEK_VersaoLib is 01.00.00');
  Check(VEK_DefineOpcao('TempoConexao', '5000') = 1, 'VEK_DefineOpcao TempoConexao');
  Check(ZAL_DefineOpcao('TempoConexao', 'soon') = 0, 'ZAL_DefineOpcao refuses a bad value');
  Check(VEK_DefineOpcao('EsperaResposta', 'curta') = 1, 'VEK_DefineOpcao EsperaResposta');
  Check(VEK_DefineOpcao('CodificacaoTexto', 'cp1252') = 1, 'VEK_DefineOpcao CodificacaoTexto');
  Check(VEK_ListaPortas(@Ports[0], SizeOf(Ports)) = 1, 'VEK_ListaPortas');
  Check(ZAL_ListaPortas(nil, 0) = 0, 'ZAL_ListaPortas without a buffer is 0');
  Check(VEK_IniciaPorta(PAnsiChar(Address)) = 1, 'VEK_IniciaPorta(' + Address + ')');

  FillChar(Model, SizeOf(Model), 0);
  Check(VEK_LeModelo(@Model[0]) = 1, 'VEK_LeModelo');
  Check(PAnsiChar(@Model[0]) = '_VPRINTER-80', 'the model is _VPRINTER-80: ' + PAnsiChar(@Model[0]));
  FillChar(Model, SizeOf(Model), 0);
  Check(ZAL_LeModelo(@Model[0]) = 1, 'ZAL_LeModelo');

  { "Pascal cafe" with the e acute of Windows-1252 (E9), as a Delphi
  AnsiString holds it: the library converts it to code page 850 (82). }
  Check(VEK_ImprimeTexto('Pascal caf'#$E9#10) = 1, 'VEK_ImprimeTexto');
  Check(VEK_FormataTX('Pascal bold'#10, QV_FONT_A, 0, 0, 0, 1) = 1, 'VEK_FormataTX');
  Check(VEK_FormataTX('Pascal plain'#10, QV_FONT_A, 0, 0, 0, 0) = 1, 'VEK_FormataTX, plain');
  Check(VEK_ImprimeTextoTag('<ce>Pascal centred</ce>') = 1, 'VEK_ImprimeTextoTag');
  Check(VEK_ImprimeCodigoBarrasCODE39('PASCAL39') = 1, 'VEK_ImprimeCodigoBarrasCODE39');
  Check(VEK_ImprimeCodigoBarrasEAN13('12') = 0, 'a refused EAN-13 returns 0');
  Check(VEK_ImprimeCodigoBarrasQRCODE(1, 4, 0, 0, 0, 'https://example.com/pas') = 1,
        'VEK_ImprimeCodigoBarrasQRCODE');
  Check(VEK_ComandoTX(#$1B#$45#$00#$0A, 4) = 1, 'VEK_ComandoTX with a zero byte');
  Check(VEK_Le_Status = QV_STATUS_READY, 'VEK_Le_Status is ready');
  Check(VEK_AcionaGuilhotina(QV_CUT_FULL) = 1, 'VEK_AcionaGuilhotina');
  Check(VEK_FechaPorta = 1, 'VEK_FechaPorta');

  if Failures = 0 then
    Halt(0)
  else
    Halt(1);
end.
