// The five elements' colours, one set for every chart and tool that colours
// by element. The bright hues draw large glyphs (18 px and more, or 14 px
// bold) and decoration (dots, rims, bars). Text under that size is written
// in a darker ink of the same hue, which reaches 4.5:1 on every paper the
// charts use, a pressed cell's included.

export type ElementCharacter = '木' | '火' | '土' | '金' | '水';

export const ELEMENT_COLOURS: Readonly<Record<string, string>> = {
  土: '#713E11',
  木: '#23C55E',
  水: '#3C81F6',
  火: '#ED4443',
  金: '#E9B309',
};

export const ELEMENT_TEXT_COLOURS: Readonly<Record<string, string>> = {
  土: '#713E11',
  木: '#157739',
  水: '#0B5CE5',
  火: '#CD1514',
  金: '#7F6205',
};

export type ElementName = 'wood' | 'fire' | 'earth' | 'metal' | 'water';

const CHARACTER_OF: Readonly<Record<ElementName, ElementCharacter>> = { wood: '木', fire: '火', earth: '土', metal: '金', water: '水' };

/**
 * The custom properties a style sheet draws an element-coloured piece with:
 * `--element` the bright hue (rims, tints), `--element-ink` its text ink.
 */
export function elementStyle(element: ElementName): Record<'--element' | '--element-ink', string> {
  const character = CHARACTER_OF[element];
  return { '--element': ELEMENT_COLOURS[character]!, '--element-ink': ELEMENT_TEXT_COLOURS[character]! };
}
