// Actividades del almanaque (español): una línea por entrada, nombre|etiqueta|nota.
export default {
  categories: ['Matrimonio y Familia', 'Construcción y Mudanza', 'Negocios y Economía', 'Culto y Funeral', 'Vida Diaria', 'Agricultura y Ganadería', 'Otros'],
  entries: `
嫁娶|Boda|Boda: término tradicional '嫁娶'. Día propicio para celebrar el matrimonio.
纳采|Petición de mano|Petición de mano: uno de los seis ritos antiguos del matrimonio; la familia del novio pide formalmente la mano por medio de un casamentero.
问名|Intercambio de fechas|Intercambio de fechas: rito nupcial en que se piden el nombre y la fecha de nacimiento de la novia para consultar la compatibilidad.
纳婿|Acoger al yerno|Acoger al yerno: el novio se casa y se va a vivir con la familia de la novia.
归宁|Visita a los padres|Visita a los padres: primera visita de la recién casada a la casa de sus padres.
合帐|Colgar el dosel nupcial|Colgar el dosel nupcial: confeccionar o colgar las cortinas de la cama y preparar la alcoba.
安床|Colocar la cama|Colocar la cama: instalar una cama nueva, sobre todo por boda o mudanza.
裁衣|Confeccionar ropa|Confeccionar ropa: cortar y coser prendas nuevas, antes sobre todo trajes de boda o mortajas.
进人口|Ampliar la familia|Ampliar la familia: adoptar hijos o recibir nuevos miembros en el hogar.
冠笄|Mayoría de edad|Mayoría de edad: antiguos ritos del tocado y la horquilla que marcaban la edad adulta.
订婚|Compromiso|Compromiso: las familias acuerdan el matrimonio e intercambian prendas o regalos.
订盟|Sellar un pacto|Sellar un pacto: concertar un compromiso o una alianza e intercambiar prendas como garantía.
分居|Separar el hogar|Separar el hogar: los miembros de la familia viven aparte o reparten el patrimonio.
移徙|Mudanza|Mudanza: trasladarse a un nuevo hogar o lugar.
入宅|Estrenar casa|Estrenar casa: entrar a vivir en una casa recién construida o comprada.
起基|Cimentar|Cimentar: excavar y echar los cimientos de un edificio.
动土|Inicio de obras|Inicio de obras: primera excavación del terreno al construir o reformar.
修造|Construir o reformar|Construir o reformar: edificar, reparar o renovar una vivienda.
上梁|Colocar la viga maestra|Colocar la viga maestra: instalar la viga principal de la casa, una ceremonia importante.
竖柱|Levantar columnas|Levantar columnas: erigir los pilares que sostienen la casa.
破屋|Derribar una casa|Derribar una casa: demoler una casa vieja o dañada.
补垣|Reparar muros|Reparar muros: arreglar paredes y tapias dañadas.
造仓|Construir un granero|Construir un granero: edificar un almacén para grano o mercancías.
安门|Instalar la puerta|Instalar la puerta: colocar el portón o las puertas de la casa.
筑堤|Construir diques|Construir diques: levantar diques y cerrar brechas contra las crecidas.
开井|Abrir un pozo|Abrir un pozo: perforar un pozo. Las listas del almanaque nunca lo nombran, así que la búsqueda no halla fechas.
平治道涂|Reparar caminos|Reparar caminos: allanar y arreglar calles y senderos.
破土|Abrir la tumba|Abrir la tumba: cavar la fosa de un entierro, distinto de iniciar una obra.
开井开池|Abrir pozos y estanques|Abrir pozos y estanques: perforar pozos y cavar estanques.
作陂放水|Embalsar y regar|Embalsar y regar: construir presas o soltar agua para el riego.
拆卸|Desmontar|Desmontar: derribar casas o estructuras.
坏垣|Derribar muros|Derribar muros: echar abajo paredes y tapias.
伐木做梁|Talar para vigas|Talar para vigas: cortar árboles para hacer las vigas de la casa.
作灶|Construir el fogón|Construir el fogón: levantar o instalar la cocina de la casa.
开柱眼|Taladrar columnas|Taladrar columnas: abrir mortajas en los pilares para encajar las vigas.
穿屏扇架|Montar biombos y marcos|Montar biombos y marcos: instalar biombos, hojas de puerta y armazones de madera.
盖屋合脊|Cerrar el tejado|Cerrar el tejado: techar la casa y cerrar la cumbrera.
开厕|Abrir una letrina|Abrir una letrina: excavar o construir un retrete.
塞穴|Tapar agujeros|Tapar agujeros: cegar madrigueras, hormigueros y ratoneras.
造桥|Construir un puente|Construir un puente: edificar un puente.
作厕|Construir un baño|Construir un baño: edificar un retrete.
开池|Cavar un estanque|Cavar un estanque: excavar un estanque o vivero de peces.
开渠|Abrir canales|Abrir canales: cavar zanjas y despejar cauces.
掘井|Cavar un pozo|Cavar un pozo: excavar un pozo de agua.
造屋|Construir una casa|Construir una casa: edificar una vivienda.
合脊|Cerrar la cumbrera|Cerrar la cumbrera: unir la cumbrera del tejado durante la obra.
修门|Reparar puertas|Reparar puertas: arreglar o cambiar puertas y portones.
定磉|Asentar basas|Asentar basas: colocar las basas de piedra bajo las columnas.
作梁|Labrar vigas|Labrar vigas: preparar las vigas de la casa.
修饰垣墙|Decorar paredes|Decorar paredes: reparar, pintar o adornar las paredes.
起基动土|Colocar la primera piedra|Colocar la primera piedra: excavar los cimientos e iniciar la obra.
破屋坏垣|Demolición|Demolición: derribar casas y muros.
盖屋|Techar|Techar: poner el tejado o edificar una casa.
造仓库|Construir un almacén|Construir un almacén: edificar un depósito.
开市|Inauguración|Inauguración: comenzar la actividad de una tienda o empresa.
立券|Firmar contratos|Firmar contratos: redactar y firmar acuerdos.
交易|Comerciar|Comerciar: comprar, vender o cerrar un trato.
纳财|Recibir riqueza|Recibir riqueza: cobrar dinero o deudas y adquirir bienes.
出货财|Despachar mercancía|Despachar mercancía: enviar géneros, vender existencias o prestar dinero.
开仓|Abrir almacenes|Abrir almacenes: sacar mercancías o grano del depósito.
挂匾|Colgar el letrero|Colgar el letrero: poner una placa o el rótulo del negocio.
经络|Tejer|Tejer: montar telares e hilar o tejer tela.
置产|Comprar propiedades|Comprar propiedades: adquirir casas, tierras u otros inmuebles.
赴任|Asumir un cargo|Asumir un cargo: incorporarse a un nuevo puesto o empleo.
求财|Buscar ganancias|Buscar ganancias: procurar ingresos y negociar.
安葬|Entierro|Entierro: dar sepultura al difunto.
祭祀|Culto|Culto: hacer ofrendas a los antepasados o a las deidades.
启钻|Exhumación|Exhumación: abrir una tumba para trasladar los restos.
求嗣|Pedir descendencia|Pedir descendencia: rezar para tener hijos.
开光|Consagración|Consagración: rito que consagra una imagen nueva u objeto ritual.
塑绘|Esculpir o pintar deidades|Esculpir o pintar deidades: hacer estatuas o pinturas de divinidades.
斋醮|Ritos taoístas|Ritos taoístas: levantar un altar y celebrar ritos para pedir bendiciones y protección.
酬神|Agradecer a los dioses|Agradecer a los dioses: dar gracias a las deidades y cumplir promesas.
造庙|Construir un templo|Construir un templo: edificar un templo o un salón ancestral.
祀灶|Honrar al dios del hogar|Honrar al dios del hogar: hacer ofrendas al dios de la cocina.
焚香|Quemar incienso|Quemar incienso: ofrecer incienso a las deidades.
沐浴|Baño ritual|Baño ritual: bañarse y purificarse, a menudo antes de ayunos o ritos.
祈福|Pedir bendiciones|Pedir bendiciones: rogar a los dioses por la buena fortuna.
谢土|Agradecer a la tierra|Agradecer a la tierra: ofrenda al dios de la tierra al terminar una obra.
出火|Trasladar altares|Trasladar altares: sacar temporalmente los altares, normalmente antes de reformar.
修坟|Reparar tumbas|Reparar tumbas: cuidar y arreglar sepulturas.
立碑|Erigir una lápida|Erigir una lápida: colocar una lápida o un monumento conmemorativo.
成服|Vestir luto|Vestir luto: ponerse ropa de luto tras una muerte en la familia.
除服|Quitar el luto|Quitar el luto: dejar la ropa de luto al terminar el periodo de duelo.
开生坟|Preparar la propia tumba|Preparar la propia tumba: construir en vida la sepultura propia.
合寿木|Hacer el ataúd|Hacer el ataúd: fabricar el féretro con antelación.
入殓|Amortajar|Amortajar: colocar el cuerpo en el ataúd.
移柩|Trasladar el féretro|Trasladar el féretro: mover el ataúd antes del cortejo fúnebre.
普渡|Salvación universal|Salvación universal: ritos por las almas errantes, a menudo en la fiesta de los fantasmas.
齐醮|Ritos de altar|Ritos de altar: celebrar ritos ante el altar, igual que los ritos taoístas.
安香|Instalar un altar|Instalar un altar: colocar un santuario y un incensario.
行丧|Celebrar un funeral|Celebrar un funeral: oficiar las exequias y el cortejo.
出行|Viajar|Viajar: salir o emprender un viaje.
理发|Corte de pelo|Corte de pelo: cortar o arreglar el cabello; antes también el primer corte del bebé.
入学|Empezar estudios|Empezar estudios: ingresar en la escuela o comenzar con un maestro.
会亲友|Ver a familiares y amigos|Ver a familiares y amigos: visitar o recibir a parientes y amigos.
探病|Visitar enfermos|Visitar enfermos: ir a ver a una persona enferma.
针灸|Acupuntura|Acupuntura: recibir acupuntura o moxibustión.
扫舍|Limpieza de la casa|Limpieza de la casa: barrer y limpiar la vivienda.
解除|Purificar|Purificar: limpiar la casa y alejar la desgracia.
求医|Ir al médico|Ir al médico: buscar atención médica.
整手足甲|Cortar uñas|Cortar uñas: recortar las uñas de manos y pies.
挽面|Depilación con hilo|Depilación con hilo: quitar el vello facial con hilo, práctica de belleza tradicional.
开容|Cuidado facial|Cuidado facial: arreglar el rostro, como hace la novia antes de la boda.
习艺|Aprender un oficio|Aprender un oficio: estudiar una técnica o un arte.
见贵|Ver a personas influyentes|Ver a personas influyentes: visitar a superiores o personas importantes.
乘船|Viajar en barco|Viajar en barco: desplazarse en embarcación.
渡水|Cruzar el agua|Cruzar el agua: atravesar ríos o lagos.
剃头|Rapar la cabeza|Rapar la cabeza: afeitar el cabello, como al primer mes del bebé o al ordenarse.
治病|Tratar enfermedades|Tratar enfermedades: recibir tratamiento para una dolencia.
会友|Ver a un amigo|Ver a un amigo: reunirse con amigos.
求医疗病|Tratamiento médico|Tratamiento médico: acudir al médico para curar una enfermedad.
栽种|Sembrar|Sembrar: plantar semillas, cultivos o árboles.
取渔|Pescar|Pescar: capturar peces.
牧养|Pastorear|Pastorear: apacentar y criar ganado.
割蜜|Cosechar miel|Cosechar miel: cortar los panales para sacar la miel.
造畜稠|Construir corrales|Construir corrales: levantar establos y corrales para el ganado.
结网|Tejer redes|Tejer redes: hacer redes de pesca.
纳畜|Adquirir ganado|Adquirir ganado: comprar o recibir animales domésticos.
捕捉|Atrapar plagas|Atrapar plagas: capturar plagas o presas; antes también apresar ladrones.
畋猎|Cazar|Cazar: salir de caza.
教牛马|Adiestrar animales|Adiestrar animales: domar bueyes y caballos.
诸事不宜|Evitar todo|Nada favorable: no conviene ninguna actividad importante.
馀事勿取|Solo asuntos menores|Solo asuntos menores: apto únicamente para tareas menores; evite las grandes.
雕刻|Tallar|Tallar: esculpir madera, piedra, objetos o imágenes.
伐木|Talar árboles|Talar árboles: cortar árboles.
放水|Soltar agua|Soltar agua: abrir compuertas o conducir agua para el riego.
架马|Montar andamios|Montar andamios: armar caballetes de madera para la obra.
造车器|Fabricar carros y aperos|Fabricar carros y aperos: construir vehículos y utensilios.
酝酿|Elaborar bebidas|Elaborar bebidas: fermentar vino o preparar salsas y vinagre.
作染|Teñir|Teñir: teñir telas.
鼓铸|Fundir metales|Fundir metales: fundir y moldear objetos de metal.
造船|Construir barcos|Construir barcos: fabricar embarcaciones.
安碓磑|Instalar molinos|Instalar molinos: montar morteros de arroz y muelas de moler.
词讼|Pleitos|Pleitos: acudir a los tribunales o presentar una demanda.
安机|Instalar telares|Instalar telares: montar telares y otras máquinas.
断蚁|Eliminar termitas|Eliminar termitas: acabar con las termitas y otras plagas.
归岫|Retiro|Retiro: apartarse de la vida pública o volver al hogar o a la montaña.
买车|Comprar un coche|Comprar un coche: adquirir un vehículo.
雇佣|Contratar personal|Contratar personal: emplear trabajadores o empleados.
安机械|Instalar maquinaria|Instalar maquinaria: montar máquinas y equipos.
立券交易|Contratar y comerciar|Contratar y comerciar: firmar un contrato y completar la operación.
`,
};
