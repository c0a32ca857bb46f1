import { afterEach, describe, expect, it } from 'vitest';
import { setCommandAdapter } from '../../base/commands';
import { installFakeHost, type CommandCall, type CommandHandler } from '../../base/commands/testing';
import { need } from '../../reports/recordTool/useRecordToolCore';
import * as divination from './commands';

let calls: CommandCall[] = [];
let handlers: Record<string, CommandHandler> = {};
afterEach(() => {
  setCommandAdapter(null);
  calls = [];
  handlers = {};
});

function host(table: Record<string, CommandHandler>) {
  handlers = table;
  installFakeHost(
    () => handlers,
    () => calls,
  );
}

describe('divination command calls', () => {
  it.each([
    ['list_meihua_records', () => divination.listMeihuaRecords({ locale: 'en' }), { lastId: undefined, limit: 20, locale: 'en' }],
    [
      'list_liuyao_records',
      () => divination.listLiuyaoRecords({ lastId: 9, locale: 'en', status: 2 }),
      { lastId: 9, limit: 20, locale: 'en', status: 2 },
    ],
    ['get_hexagram_content', () => divination.getHexagramContent(11, 'ja'), { locale: 'ja', number: 11 }],
    ['get_hexagram_image', () => divination.getHexagramImage(11, 'folk'), { kind: 'folk', number: 11 }],
    [
      'get_daily_hexagram_analysis',
      () => divination.getDailyHexagramAnalysis('111000', 'ko'),
      { locale: 'ko', yinYangString: '111000' },
    ],
    ['generate_qimen_report', () => divination.generateQimenReport(5, 'th'), { locale: 'th', recordId: 5 }],
    ['set_desktop_divination_tool', () => divination.setDesktopDivinationTool('qimen'), { divinationTool: 'qimen' }],
  ])('%s sends its argument keys', async (name, call, args) => {
    host({ [name]: () => ({}) });
    await call();
    expect(calls).toEqual([[name, args]]);
  });

  it.each([
    ['get_xiao_liu_ren_record', () => divination.getXiaoLiuRenRecord(3, 'en'), 2],
    ['get_qimen_report', () => divination.getQimenReport(3, 'en'), 2],
    ['list_qimen_records', () => divination.listQimenRecords({}), 2],
    ['generate_meihua_report', () => divination.generateMeihuaReport(3, 'en'), 1],
    ['delete_qimen_record', () => divination.deleteQimenRecord(3, 'en'), 1],
  ])('%s after AUTH_SESSION_CHANGED is sent %i time(s) in all', async (name, call, times) => {
    host({
      [name]: () => {
        throw 'AUTH_SESSION_CHANGED';
      },
    });
    await expect(call()).rejects.toBe('AUTH_SESSION_CHANGED');
    expect(calls.filter(([n]) => n === name)).toHaveLength(times);
  });

  it('a record call outside the host yields nothing, and the record core turns that into its failure', async () => {
    const answer = await divination.getMeihuaRecord(1, 'en');
    expect(answer).toBeUndefined();
    expect(() => need(answer)).toThrow('DESKTOP_HOST_REQUIRED');
    expect(need(0)).toBe(0);
  });

  it('the preference calls answer the defaults outside the host', async () => {
    expect((await divination.getDesktopPreferences()).divinationTool).toBe('yijing');
    expect((await divination.setDesktopDivinationTool('meihua')).divinationTool).toBe('meihua');
    expect((await divination.setDesktopCoinCode('USD')).coinCode).toBe('USD');
    expect(await divination.getDailyHexagramState()).toBeNull();
  });
});
