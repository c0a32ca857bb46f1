// Yi-Ji activity entries (English): one line per entry, name|label|note.
export default {
  categories: ['Marriage & Family', 'Construction & Moving', 'Business & Economy', 'Worship & Funeral', 'Daily Life', 'Farming & Livestock', 'Other'],
  entries: `
嫁娶|Wedding|Wedding: Traditional term '嫁娶'. An auspicious day for marriage ceremonies.
纳采|Proposal|Proposal: One of the six ancient marriage rites, where the groom's family formally proposes through a matchmaker.
问名|Birth Date Exchange|Birth Date Exchange: A marriage rite in which the matchmaker asks for the bride's name and birth data to read the match.
纳婿|Take in a Son-in-Law|Take in a Son-in-Law: The groom marries into and lives with the bride's family.
归宁|Bride's Home Visit|Bride's Home Visit: A newly married woman's first visit back to her parents' home.
合帐|Hang Bridal Curtains|Hang Bridal Curtains: Making or hanging the bed curtains and preparing the bridal room.
安床|Place a Bed|Place a Bed: Setting up a new bed, usually for a wedding or a move.
裁衣|Tailoring|Tailoring: Cutting and sewing new clothes, traditionally wedding or burial garments.
进人口|Add to the Household|Add to the Household: Adopting a child or welcoming new members into the household.
冠笄|Coming of Age|Coming of Age: The ancient capping and hairpin rites that marked adulthood.
订婚|Engagement|Engagement: The two families agree on the marriage and exchange tokens or gifts.
订盟|Make a Pact|Make a Pact: Concluding a betrothal or an alliance and exchanging tokens as proof.
分居|Split a Household|Split a Household: Family members move apart or divide the family property.
移徙|Moving|Moving: Relocating to a new home or place.
入宅|Move into a New Home|Move into a New Home: Moving into a newly built or newly bought house.
起基|Lay Foundations|Lay Foundations: Digging and laying the foundations of a building.
动土|Break Ground|Break Ground: The first digging of the earth when building or renovating.
修造|Build or Renovate|Build or Renovate: Building, repairing or renovating a house.
上梁|Raise the Ridge Beam|Raise the Ridge Beam: Placing the main beam of a house, an important building ceremony.
竖柱|Erect Pillars|Erect Pillars: Setting up the supporting pillars of a house.
破屋|Demolish a House|Demolish a House: Tearing down an old or damaged house.
补垣|Repair Walls|Repair Walls: Mending damaged walls and enclosures.
造仓|Build a Granary|Build a Granary: Building a storehouse for grain or goods.
安门|Install a Door|Install a Door: Fitting a main gate or a door.
筑堤|Build Embankments|Build Embankments: Building dikes and closing breaches against floods.
开井|Dig a Well|Dig a Well: Sinking a well. The almanac's lists never name it, so a search finds no date.
平治道涂|Repair Roads|Repair Roads: Levelling and mending roads and paths.
破土|Open a Grave|Open a Grave: Digging a grave for a burial, unlike breaking ground for a building.
开井开池|Dig Wells and Ponds|Dig Wells and Ponds: Sinking wells and digging ponds.
作陂放水|Build a Weir and Irrigate|Build a Weir and Irrigate: Building water reservoirs or letting water out for irrigation.
拆卸|Dismantle|Dismantle: Taking down houses or structures.
坏垣|Tear Down Walls|Tear Down Walls: Pulling down walls.
伐木做梁|Fell Timber for Beams|Fell Timber for Beams: Cutting trees to make house beams.
作灶|Build a Stove|Build a Stove: Building or installing the kitchen stove.
开柱眼|Bore Pillar Holes|Bore Pillar Holes: Chiselling mortises in pillars to fit the beams.
穿屏扇架|Fit Screens and Frames|Fit Screens and Frames: Installing screens, door leaves and wooden frames.
盖屋合脊|Roof Completion|Roof Completion: Roofing a house and closing its ridge.
开厕|Dig a Latrine|Dig a Latrine: Digging or building a toilet.
塞穴|Seal Holes|Seal Holes: Blocking burrows, ant nests and rat holes.
造桥|Build a Bridge|Build a Bridge: Constructing a bridge.
作厕|Build a Toilet|Build a Toilet: Constructing a toilet.
开池|Dig a Pond|Dig a Pond: Digging a pond or fish pond.
开渠|Dig Channels|Dig Channels: Digging ditches and clearing waterways.
掘井|Sink a Well|Sink a Well: Digging a water well.
造屋|Build a House|Build a House: Constructing a house.
合脊|Close the Ridge|Close the Ridge: Joining the ridge of the roof during construction.
修门|Repair a Door|Repair a Door: Mending or replacing doors and gates.
定磉|Set Pillar Bases|Set Pillar Bases: Placing the stone bases under the pillars.
作梁|Make Beams|Make Beams: Shaping the beams of a house.
修饰垣墙|Decorate Walls|Decorate Walls: Mending, painting or decorating walls.
起基动土|Groundbreaking|Groundbreaking: Digging the foundations and starting construction.
破屋坏垣|Demolition|Demolition: Tearing down houses and walls.
盖屋|Roofing|Roofing: Putting on a roof or building a house.
造仓库|Build a Warehouse|Build a Warehouse: Constructing a warehouse.
开市|Opening|Grand Opening: Starting business operations for shops or companies.
立券|Sign Contracts|Sign Contracts: Drawing up and signing agreements.
交易|Trade|Trade: Buying and selling or concluding a deal.
纳财|Receive Wealth|Receive Wealth: Collecting money or debts and acquiring property.
出货财|Ship Goods|Ship Goods: Sending out goods, selling stock or lending money.
开仓|Open Storehouses|Open Storehouses: Taking goods or grain out of storage.
挂匾|Hang a Signboard|Hang a Signboard: Putting up a plaque or shop sign.
经络|Weaving|Weaving: Setting up looms and spinning or weaving cloth.
置产|Buy Property|Buy Property: Purchasing houses, land or other real estate.
赴任|Take Office|Take Office: Starting a new post or a new job.
求财|Seek Wealth|Seek Wealth: Pursuing income and negotiating business.
安葬|Burial|Burial: Laying the deceased to rest.
祭祀|Worship|Worship: Making offerings to ancestors or deities.
启钻|Exhume for Reburial|Exhume for Reburial: Opening a grave to move the remains.
求嗣|Pray for Children|Pray for Children: Praying for offspring.
开光|Consecration|Consecration: The rite that consecrates a new statue or ritual object.
塑绘|Sculpt or Paint Deities|Sculpt or Paint Deities: Making statues or paintings of deities.
斋醮|Taoist Rites|Taoist Rites: Setting up an altar and holding rites for blessings and protection.
酬神|Thank the Gods|Thank the Gods: Giving thanks to the gods and fulfilling vows.
造庙|Build a Temple|Build a Temple: Building a temple or ancestral hall.
祀灶|Honour the Stove God|Honour the Stove God: Making offerings to the god of the kitchen.
焚香|Burn Incense|Burn Incense: Offering incense to the gods.
沐浴|Ritual Bathing|Ritual Bathing: Bathing and cleansing, often before fasting or rites.
祈福|Pray for Blessings|Pray for Blessings: Asking the gods for good fortune.
谢土|Thank the Earth God|Thank the Earth God: Offering thanks to the earth god after building work.
出火|Move Shrines|Move Shrines: Moving altars out temporarily, usually before renovation.
修坟|Repair Graves|Repair Graves: Tending and mending tombs.
立碑|Erect a Tombstone|Erect a Tombstone: Setting up a gravestone or memorial stone.
成服|Put on Mourning|Put on Mourning: Wearing mourning clothes after a death in the family.
除服|End Mourning|End Mourning: Taking off mourning clothes when the period ends.
开生坟|Prepare One's Tomb|Prepare One's Tomb: Building a tomb for oneself while still alive.
合寿木|Make a Coffin|Make a Coffin: Making a coffin in advance.
入殓|Encoffining|Encoffining: Placing the body in the coffin.
移柩|Move the Coffin|Move the Coffin: Moving the coffin before the funeral procession.
普渡|Universal Salvation|Universal Salvation: Rites for wandering souls, often held at the Ghost Festival.
齐醮|Altar Rites|Altar Rites: Holding altar rites, the same as Taoist rites.
安香|Install an Altar|Install an Altar: Setting up a shrine and incense burner.
行丧|Hold a Funeral|Hold a Funeral: Conducting funeral rites and the procession.
出行|Travel|Travel: Going out or setting off on a journey.
理发|Haircut|Haircut: Cutting or styling hair; once also a baby's first haircut.
入学|Start School|Start School: Enrolling in school or beginning studies with a teacher.
会亲友|Meet Friends|Meet Friends: Visiting or entertaining relatives and friends.
探病|Visit the Sick|Visit the Sick: Visiting someone who is ill.
针灸|Acupuncture|Acupuncture: Receiving acupuncture or moxibustion.
扫舍|House Cleaning|House Cleaning: Sweeping and cleaning the house.
解除|Cleanse and Dispel|Cleanse and Dispel: Cleaning the home and dispelling misfortune.
求医|See a Doctor|See a Doctor: Seeking medical care.
整手足甲|Trim Nails|Trim Nails: Trimming fingernails and toenails.
挽面|Threading|Threading: Removing facial hair with thread, a traditional beauty practice.
开容|Beauty Care|Beauty Care: Grooming the face, as a bride does before the wedding.
习艺|Learn a Craft|Learn a Craft: Studying a skill or trade.
见贵|Meet VIPs|Meet VIPs: Calling on influential people or superiors.
乘船|Boat Trip|Boat Trip: Travelling by boat.
渡水|Cross Water|Cross Water: Crossing rivers or lakes.
剃头|Shave the Head|Shave the Head: Shaving the head, as for a baby's first month or ordination.
治病|Treat Illness|Treat Illness: Getting treatment for an illness.
会友|Meet a Friend|Meet a Friend: Meeting friends.
求医疗病|Medical Treatment|Medical Treatment: Seeking a doctor to treat an illness.
栽种|Planting|Planting: Sowing seeds and planting crops or trees.
取渔|Fishing|Fishing: Catching fish.
牧养|Herding|Herding: Grazing and raising livestock.
割蜜|Harvest Honey|Harvest Honey: Cutting honey from the hives.
造畜稠|Build Pens|Build Pens: Building pens and stables for livestock.
结网|Make Nets|Make Nets: Weaving fishing nets.
纳畜|Acquire Livestock|Acquire Livestock: Buying or taking in domestic animals.
捕捉|Catch Pests|Catch Pests: Catching pests or game; once also arresting thieves.
畋猎|Hunting|Hunting: Going hunting.
教牛马|Train Livestock|Train Livestock: Breaking in oxen and horses.
诸事不宜|Avoid All|Nothing Favorable: Not suitable for any important activities.
馀事勿取|Minor Only|Minor Matters Only: Only suitable for minor activities, avoid major events.
雕刻|Carving|Carving: Carving wood, stone, objects or statues.
伐木|Fell Trees|Fell Trees: Cutting down trees.
放水|Release Water|Release Water: Opening sluices or channelling water for irrigation.
架马|Put Up Scaffolding|Put Up Scaffolding: Setting up wooden trestles for construction work.
造车器|Build Carts and Tools|Build Carts and Tools: Making vehicles and implements.
酝酿|Brewing|Brewing: Brewing wine or making sauces and vinegar.
作染|Dyeing|Dyeing: Dyeing cloth.
鼓铸|Metal Casting|Metal Casting: Smelting and casting metal ware.
造船|Shipbuilding|Shipbuilding: Building boats or ships.
安碓磑|Install Mills|Install Mills: Setting up rice pounders and grinding mills.
词讼|Lawsuits|Lawsuits: Going to court or filing a lawsuit.
安机|Install Looms|Install Looms: Setting up looms and other machines.
断蚁|Exterminate Termites|Exterminate Termites: Removing termites and other pests.
归岫|Retreat|Retreat: Withdrawing from public life or returning home or to the mountains.
买车|Buy a Car|Buy a Car: Purchasing a vehicle.
雇佣|Hire Staff|Hire Staff: Employing workers or employees.
安机械|Install Machinery|Install Machinery: Setting up machines and equipment.
立券交易|Contract Trade|Contract Trade: Signing a contract and completing a transaction.
`,
};
