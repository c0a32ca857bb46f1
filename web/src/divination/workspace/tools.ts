// The five tools of the divination workspace, in ribbon order.
export const DIVINATION_TOOLS = [
  { id: 'yijing', accent: '#a54531', icon: 'academy' },
  { id: 'xiaoliuren', accent: '#9b5a32', icon: 'clock' },
  { id: 'liuyao', accent: '#2f7471', icon: 'more' },
  { id: 'meihua', accent: '#9c4054', icon: 'sparkles' },
  { id: 'qimen', accent: '#4859a8', icon: 'workspace' },
] as const;

export type DivinationToolEntry = (typeof DIVINATION_TOOLS)[number];
export type DivinationToolId = DivinationToolEntry['id'];

export const DEFAULT_DIVINATION_TOOL: DivinationToolId = DIVINATION_TOOLS[0].id;

export function toolTitleKey(id: string): string {
  return `workshop.tool.${id}.title`;
}

export function toolDescriptionKey(id: string): string {
  return `workshop.tool.${id}.description`;
}

/** The entry of a tool id; an id that names no tool (an older or damaged preference) gives the first. */
export function divinationToolEntry(id: string): DivinationToolEntry {
  return DIVINATION_TOOLS.find((tool) => tool.id === id) ?? DIVINATION_TOOLS[0];
}
